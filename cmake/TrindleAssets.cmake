# The embedded assets: DM Sans from its npm package, the rest from Source/Assets.

execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/fetch-fonts.sh"
                OUTPUT_VARIABLE trindle_font_dir
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE fetch_result)
if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch the DM Sans fonts")
endif()

juce_add_binary_data(TrindleAssets
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES
        "${trindle_font_dir}/DMSans-Regular.ttf"
        "${trindle_font_dir}/DMSans-Bold.ttf"
        "${PROJECT_SOURCE_DIR}/Source/Assets/Trindle Skin.png"
        "${PROJECT_SOURCE_DIR}/Source/Assets/Trindle Mockup.png"
        "${PROJECT_SOURCE_DIR}/Source/Assets/Trindle Brief.txt")
