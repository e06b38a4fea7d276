# Every folder under src/ is one static library named ludo_<folder>, built from the .cpp files it
# holds; a folder's dependencies are declared once in src/CMakeLists.txt.
function(ludo_folder_library folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(ludo_${folder} STATIC ${sources})
    target_include_directories(ludo_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(ludo_${folder} PRIVATE ${LUDO_WARNINGS})
    target_link_libraries(ludo_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest executable per folder under tests/ (test_<folder>), registered with CTest.
function(ludo_folder_tests folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(test_${folder} ${sources})
    target_compile_options(test_${folder} PRIVATE ${LUDO_WARNINGS})
    target_include_directories(test_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(test_${folder} PRIVATE
        LUDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" LUDO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(test_${folder} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${folder})
endfunction()
