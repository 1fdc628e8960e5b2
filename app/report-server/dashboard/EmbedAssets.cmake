# Writes OUTPUT, a C++ source holding every file of FILES (paths relative to DIR) as bytes, in
# the table that DashboardAssets reads. Run with cmake -P at build time.
set(entries "")
set(arrays "")
set(index 0)
foreach(name ${FILES})
    file(READ "${DIR}/${name}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND arrays "const char kFile${index}[] = {${bytes} 0};\n")
    string(APPEND entries "    {\"${name}\", std::string_view(kFile${index}, ${size})},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from app/report-server/dashboard/assets at build time.
#include \"app/report-server/dashboard/DashboardAssets.h\"

namespace Reporting {
namespace {
${arrays}}  // namespace

const std::vector<EmbeddedFile>& DashboardAssets::EmbeddedFiles() {
    static const std::vector<EmbeddedFile> files = {
${entries}    };
    return files;
}

}  // namespace Reporting
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
