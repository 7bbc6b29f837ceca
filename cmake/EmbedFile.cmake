# Turns a file into the body of a C++ byte array, so that a program carries the file inside itself
# (form descriptions: read at run time, kept in the tree as the text they are).
#   cmake -DIN=<file> -DOUT=<generated .inc> -P EmbedFile.cmake
# The output holds the bytes as character literals ('\x6f','\x62',...) and nothing else; the
# includer writes the array around it and adds the terminating zero. It is rewritten only when its
# content changes, so that a touched but unchanged file rebuilds nothing.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" length)
set(body "")
set(line_bytes 32)
math(EXPR step "${line_bytes} * 2")
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${hex}" ${offset} ${step} chunk)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chunk "${chunk}")
  string(APPEND body "${chunk}\n")
  math(EXPR offset "${offset} + ${step}")
endwhile()
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
