# Writes the dynamic list of the symbols the window module names (those it needs and those it
# defines too, which the program's own definitions must stand for): the match3 program exports
# these, not all of its symbols.
# Usage: cmake -DNM=nm -DMODULE=match3-window.so -DOUT=list -P WindowExports.cmake
execute_process(COMMAND ${NM} -D --format=posix ${MODULE} OUTPUT_VARIABLE symbols
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" symbols "${symbols}")
string(REPLACE "\n" ";" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "[@ ].*" "" name "${line}")
    if(name)
        list(APPEND names "${name}")
    endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names ";\n  " body)
set(text "{\n  ${body};\n};\n")
# Unchanged, the file keeps its time, and the program is not linked again for nothing.
if(EXISTS ${OUT})
    file(READ ${OUT} old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE ${OUT} "${text}")
