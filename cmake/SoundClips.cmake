# The spoken clips of the sound service, made with espeak-ng at build time into
# <build>/sounds/<clip>.wav. The other clips are synthesised by the game itself; without espeak-ng
# the spoken ones fall back to short synthesised tunes.
set(LUDO_SOUND_DIR ${CMAKE_BINARY_DIR}/sounds)
find_program(ESPEAK_NG espeak-ng)

# clip name | words | voice | speed | pitch
set(LUDO_SPOKEN_CLIPS
    "clipYourTurn|Your turn!|en-us+f3|150|65"
    "clipOtherTurn|Next player!|en-us+m3|160|50"
    "clipOhNo|Oh no!|en-us+f3|120|70"
    "clipSoGood|So good!|en-us+f3|140|75"
    "clipSoGood2|Very good!|en-us+f3|140|75"
    "clipCheer|Hooray!|en-us+f4|130|80"
    "clipWow|Wow!|en-us+f4|110|80"
    "clipBeQuick|Be quick!|en-us+f3|175|65"
    "clipYouMissit|You missed it!|en-us+f3|140|55"
    "clipYoupeee|Yippee!|en-us+f4|140|90"
    "clipTokenTurn|Move a token!|en-us+f3|150|65")

if(ESPEAK_NG)
    set(outputs)
    foreach(entry ${LUDO_SPOKEN_CLIPS})
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 clip)
        list(GET fields 1 words)
        list(GET fields 2 voice)
        list(GET fields 3 speed)
        list(GET fields 4 pitch)
        set(out ${LUDO_SOUND_DIR}/${clip}.wav)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${LUDO_SOUND_DIR}
            COMMAND ${ESPEAK_NG} -v ${voice} -s ${speed} -p ${pitch} -a 150 -w ${out} "${words}"
            DEPENDS ${CMAKE_CURRENT_LIST_FILE}
            COMMENT "Speaking ${clip}"
            VERBATIM)
        list(APPEND outputs ${out})
    endforeach()
    add_custom_target(ludo_sound_clips ALL DEPENDS ${outputs})
    add_dependencies(ludo_desktop ludo_sound_clips)
else()
    message(STATUS "espeak-ng not found: the spoken clips fall back to synthesised tones")
endif()
target_compile_definitions(ludo_desktop PRIVATE LUDO_SOUND_DIR="${LUDO_SOUND_DIR}")
