# With INPUT, OUTPUT and SYMBOL set (included, or through cmake -D… -P):
# Writes the bytes of INPUT as `extern const unsigned char SYMBOL[]` and SYMBOL_size.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.part"
  "// Generated from ${INPUT}.\n#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}[] = {${bytes} 0};\n"
  "extern const std::size_t ${SYMBOL}_size = sizeof(${SYMBOL}) - 1;\n")
file(COPY_FILE "${OUTPUT}.part" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.part")
