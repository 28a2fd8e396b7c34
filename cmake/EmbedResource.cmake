# Writes OUTPUT: a C++ source defining bytemere::resources::<NAME>() over the bytes of INPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT}
"#include <string_view>\n"
"namespace bytemere::resources {\n"
"namespace { constexpr char data[] = {${bytes} '\\0'}; }\n"
"std::string_view ${NAME}() { return {data, ${size}}; }\n"
"}\n")
