// The checkout's root folder, for tests, benchmarks and generators that read fixtures and data.
// Force-included into those targets; the path itself lives in one small object (SourceDir.cpp), so
// that no other object depends on where the tree lies and ccache shares them between checkouts.
#pragma once
extern "C" const char orv_source_dir_path[];
