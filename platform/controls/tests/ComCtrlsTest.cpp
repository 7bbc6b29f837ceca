// The tree view: its node collection (adding under a parent or at the root, counting, walking,
// clearing), its painting of the nodes as indented lines, and its form description.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/HeadlessFormTest.h"
#include "platform/drawing/GoldenImage.h"
#include "platform/forms/Filer.h"
#include "platform/windowing/Headless.h"

namespace {

using orv::test::Owned;

class TreeViewTest : public orv::test::HeadlessFormTest {
 protected:
  TreeViewTest() : HeadlessFormTest({0, 0, 200, 120}) {}
  void SetUp() override {
    HeadlessFormTest::SetUp();
    Form->GetFont()->SetName(orv::kTestFontFace);
    Form->GetFont()->SetHeight(-8);  // lines of 10 pixels, characters 5 wide
  }
  TTreeView* AddTree(Integer x, Integer y, Integer w, Integer h) {
    auto* tree = new TTreeView(Form.get());
    tree->SetParent(Form.get());
    tree->SetBounds(x, y, w, h);
    return tree;
  }
};

// The texts of the nodes in tree order, reached through first child and next sibling, each
// prefixed with its level in dots.
std::vector<std::string> WalkTreeNodes(TTreeNodes* nodes) {
  std::vector<std::string> out;
  struct Walker {
    std::vector<std::string>& Out;
    void Walk(TTreeNode* node) {
      for (; node; node = node->GetNextSibling()) {
        Out.push_back(std::string(size_t(node->GetLevel()), '.') + node->GetText());
        Walk(node->GetFirstChild());
      }
    }
  } walker{out};
  walker.Walk(nodes->GetFirstNode());
  return out;
}

// Each row adds one node under the node added by row `Parent` (-1: at the root); the node then
// has the expected level and place among its siblings.
struct TTreeNodeCase {
  Integer Parent;
  const char* Text;
  Integer Level;
  Integer Index;
};

TEST_F(TreeViewTest, NodesAddUnderTheirParentInOrderAndWalkDepthFirst) {
  const TTreeNodeCase cases[] = {
      {-1, "Main", 0, 0}, {0, "File", 1, 0}, {0, "Edit", 1, 1}, {1, "Open", 2, 0},
      {-1, "Tools", 0, 1}, {2, "Copy", 2, 0}, {1, "Save", 2, 1}, {4, "Find", 1, 0},
  };
  TTreeView* tree = AddTree(0, 0, 100, 100);
  TTreeNodes* nodes = tree->GetItems();
  std::vector<TTreeNode*> made;
  for (const TTreeNodeCase& c : cases) {
    TTreeNode* parent = c.Parent < 0 ? nullptr : made[size_t(c.Parent)];
    made.push_back(nodes->AddChild(parent, c.Text));
  }
  EXPECT_EQ(nodes->GetCount(), 8);
  for (size_t i = 0; i < made.size(); ++i) {
    const TTreeNodeCase& c = cases[i];
    SCOPED_TRACE(c.Text);
    TTreeNode* node = made[i];
    EXPECT_EQ(node->GetText(), c.Text);
    EXPECT_EQ(node->GetParent(), c.Parent < 0 ? nullptr : made[size_t(c.Parent)]);
    EXPECT_EQ(node->GetLevel(), c.Level);
    EXPECT_EQ(node->GetIndex(), c.Index);
    if (c.Parent >= 0) {
      EXPECT_EQ(made[size_t(c.Parent)]->GetItem(c.Index), node);
    }
  }
  EXPECT_EQ(made[1]->GetCount(), 2);
  EXPECT_EQ(made[3]->GetCount(), 0);
  EXPECT_EQ(made[1]->GetItem(2), nullptr);
  EXPECT_EQ(made[1]->GetItem(-1), nullptr);
  EXPECT_EQ(made[3]->GetFirstChild(), nullptr);
  EXPECT_EQ(made[6]->GetNextSibling(), nullptr);
  EXPECT_EQ(made[4]->GetNextSibling(), nullptr);
  EXPECT_EQ(WalkTreeNodes(nodes),
            (std::vector<std::string>{"Main", ".File", "..Open", "..Save", ".Edit", "..Copy", "Tools", ".Find"}));

  nodes->Clear();
  EXPECT_EQ(nodes->GetCount(), 0);
  EXPECT_EQ(nodes->GetFirstNode(), nullptr);
  nodes->AddChild(nullptr, "Again");
  EXPECT_EQ(nodes->GetCount(), 1);
  EXPECT_EQ(WalkTreeNodes(nodes), (std::vector<std::string>{"Again"}));
}

// One line of the font's height a node in tree order, the text 2 pixels in from the node's
// indent, on the window colour inside the sunken frame; what does not fit is not drawn.
TEST_F(TreeViewTest, PaintsEachNodeOnALineIndentedByItsLevel) {
  TTreeView* tree = AddTree(10, 10, 120, 56);  // 52 pixels inside the frame: five lines and a bit
  tree->SetIndent(12);
  TTreeNodes* nodes = tree->GetItems();
  TTreeNode* bars = nodes->AddChild(nullptr, "Bars");
  TTreeNode* menu = nodes->AddChild(bars, "Menu");
  nodes->AddChild(menu, "Open");
  nodes->AddChild(bars, "Tool");
  nodes->AddChild(nullptr, "Dock");
  nodes->AddChild(nullptr, "Late");
  nodes->AddChild(nullptr, "Gone");  // the seventh line lies below the client area
  Show();
  const orv::TSurface picture = orv::headless::CaptureWindow(tree->GetHandle());
  EXPECT_TRUE(orv::MatchGoldenImage(picture, std::string(ORV_SOURCE_DIR) + "/platform/controls/tests/golden/tree_view.png"));

  // The leftmost text pixel of each line (frame 2 pixels, lines of 10): level * 12 + 2 in.
  const std::uint32_t window = std::uint32_t(ColorToRGB(clWindow));
  auto firstInk = [&](Integer line) {
    for (Integer x = 2; x < 118; ++x)
      for (Integer y = 2 + line * 10; y < 2 + line * 10 + 10 && y < 54; ++y)
        if (orv::PixelToColor(picture.Pixel(x, y)) != window) return x - 2;
    return Integer(-1);
  };
  const Integer bearing = firstInk(0) - 2;
  EXPECT_GE(bearing, 0);
  EXPECT_EQ(firstInk(1), 12 + 2 + bearing);
  EXPECT_EQ(firstInk(2), 24 + 2 + bearing);
  EXPECT_EQ(firstInk(3), 12 + 2 + bearing);
  EXPECT_EQ(firstInk(4), 2 + bearing);
}

TEST_F(TreeViewTest, FormDescriptionSetsIndentAndBorder) {
  Owned<TForm> form(new TForm(nullptr));
  orv::ReadComponentFromText(form.get(), R"(object Host: TForm
  object Tree: TTreeView
    Left = 11
    Top = 13
    Width = 314
    Height = 204
    BorderStyle = bsNone
    Indent = 7
  end
end
)");
  auto* tree = dynamic_cast<TTreeView*>(form->FindComponent("Tree"));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetIndent(), 7);
  EXPECT_EQ(tree->GetBorderStyle(), bsNone);
  EXPECT_EQ(tree->GetBoundsRect(), (TRect{11, 13, 325, 217}));
}

}  // namespace
