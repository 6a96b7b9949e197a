# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=kName -P embed_text.cmake:
# writes a source file defining KestrelDemo::NAME as a std::string_view of
# the input file's text.
file(READ "${INPUT}" text)
file(WRITE "${OUTPUT}.tmp"
  "// Made from ${INPUT} by embed_text.cmake; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace KestrelDemo {\n\n"
  "extern const std::string_view ${NAME};\n"
  "const std::string_view ${NAME} = R\"embedded(${text})embedded\";\n\n"
  "} // namespace KestrelDemo\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
