# Writes a BinaryData header and sources the way JUCE's resource compiler does.
# Called as: cmake -P BinaryData.cmake binarydata NAMESPACE HEADER_NAME OUT_DIR INPUT_LIST_FILE

set(args)
set(seen_script FALSE)
math(EXPR last_arg "${CMAKE_ARGC} - 1")
foreach(i RANGE 0 ${last_arg})
    if(seen_script)
        list(APPEND args "${CMAKE_ARGV${i}}")
    elseif("${CMAKE_ARGV${i}}" MATCHES "BinaryData\\.cmake$")
        set(seen_script TRUE)
    endif()
endforeach()
list(LENGTH args num_args)
if(num_args LESS 5)
    message(FATAL_ERROR "usage: binarydata NAMESPACE HEADER_NAME OUT_DIR INPUT_LIST_FILE")
endif()
list(GET args 0 mode)
list(GET args 1 namespace)
list(GET args 2 header_name)
list(GET args 3 out_dir)
list(GET args 4 input_list)
if(NOT mode STREQUAL "binarydata")
    message(FATAL_ERROR "this stand-in only supports binarydata, not ${mode}")
endif()

file(STRINGS "${input_list}" inputs)

set(declarations "")
set(names "")
set(filenames "")
set(lookup "")
set(index 0)
foreach(input IN LISTS inputs)
    math(EXPR index "${index} + 1")
    get_filename_component(file_name "${input}" NAME)

    # Spaces and dots become underscores; anything else that can't stand in an identifier goes.
    string(REGEX REPLACE "[ .]" "_" identifier "${file_name}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" identifier "${identifier}")
    if(identifier MATCHES "^[0-9]")
        set(identifier "_${identifier}")
    endif()

    file(SIZE "${input}" size)
    file(READ "${input}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){40})" "\\1\n" bytes "${bytes}")

    file(WRITE "${out_dir}/BinaryData${index}.cpp"
"/* This is an auto-generated file: any edits will be overwritten. */

#include <cstring>
#include \"${header_name}\"

namespace ${namespace}
{

//================== ${file_name} ==================
static const unsigned char temp_binary_data_${index}[] =
{
${bytes}0 };

const char* ${identifier} = (const char*) temp_binary_data_${index};
}
")
    string(APPEND declarations "    extern const char*   ${identifier};\n    const int            ${identifier}Size = ${size};\n\n")
    string(APPEND names "    \"${identifier}\",\n")
    string(APPEND filenames "    \"${file_name}\",\n")
    string(APPEND lookup "    if (std::strcmp (resourceNameUTF8, \"${identifier}\") == 0) { numBytes = ${size}; return ${identifier}; }\n")
endforeach()

file(WRITE "${out_dir}/${header_name}.tmp"
"/* This is an auto-generated file: any edits will be overwritten. */

#pragma once

namespace ${namespace}
{
${declarations}    // Number of elements in the namedResourceList and originalFileNames arrays.
    const int namedResourceListSize = ${index};

    // Points to the start of a list of resource names.
    extern const char* namedResourceList[];

    // Points to the start of a list of resource filenames.
    extern const char* originalFilenames[];

    // Returns the data and size of the named resource, or nullptr if the name isn't found.
    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

    // Returns the original, non-mangled file name of the named resource, or nullptr.
    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
}
")
file(COPY_FILE "${out_dir}/${header_name}.tmp" "${out_dir}/${header_name}" ONLY_IF_DIFFERENT)
file(REMOVE "${out_dir}/${header_name}.tmp")

# The lookup functions live beside the first resource.
file(APPEND "${out_dir}/BinaryData1.cpp" "
namespace ${namespace}
{
const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)
{
${lookup}    numBytes = 0;
    return nullptr;
}

const char* namedResourceList[] =
{
${names}};

const char* originalFilenames[] =
{
${filenames}};

const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)
{
    for (int i = 0; i < namedResourceListSize; ++i)
        if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)
            return originalFilenames[i];

    return nullptr;
}
}
")
