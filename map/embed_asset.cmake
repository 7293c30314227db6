# Writes OUTPUT, a C++ source that holds the exact bytes of INPUT as the
# array vmap::NAME (with a zero byte after them) and its length NAME_size.
#   cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=IDENTIFIER -P embed_asset.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "(..)" "'\\\\x\\1'," bytes "${bytes}")
# Sixteen bytes a line.
set(sixteen "")
foreach(k RANGE 1 16)
  string(APPEND sixteen "'[^']*',")
endforeach()
string(REGEX REPLACE "(${sixteen})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Made by map/embed_asset.cmake from ${INPUT}; do not edit.\n"
  "#include \"map/site_assets.h\"\n\n"
  "namespace vmap {\n\n"
  "extern const char ${NAME}[] = {\n${bytes}0};\n"
  "extern const std::size_t ${NAME}_size = ${size};\n\n"
  "}  // namespace vmap\n")
