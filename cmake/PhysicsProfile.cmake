# Profile-guided compilation of the physics library. With RE_PHYSICS_PGO, a training tree inside this
# build tree ("physics-training") builds the collision benchmark with an instrumented physics library
# and runs its piles of 4,000 balls (serial and with 2 workers); this tree then compiles the library
# with that profile. The profile only steers inlining, code layout, unrolling and branch order: the
# floating-point operations stay as written (no contraction, no reassociation), so every result keeps
# its bits. A change to the physics trains the profile again. The pooled training adds to the counters
# from several threads at once, so they are updated atomically, and the profile is read with the
# compiler's corrections for what little still disagrees.
option(RE_PHYSICS_PGO "Compile the physics library with a profile of the collision benchmark (GCC)" OFF)
# Set in the training tree only: where its instrumented library writes the profile.
set(RE_PHYSICS_PROFILE_GENERATE "" CACHE PATH "Training tree: where the instrumented physics library writes")
mark_as_advanced(RE_PHYSICS_PROFILE_GENERATE)

# Both trees name the profile of an object by its path under their own tree, so the names match.
function(re_physics_profile target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR RE_SANITIZE)
    return()
  endif()
  if(RE_PHYSICS_PROFILE_GENERATE)
    target_compile_options(${target} PRIVATE -fprofile-generate=${RE_PHYSICS_PROFILE_GENERATE}
                           -fprofile-update=atomic -fprofile-prefix-path=${CMAKE_BINARY_DIR})
    target_link_options(${target} INTERFACE -fprofile-generate=${RE_PHYSICS_PROFILE_GENERATE})
    return()
  endif()
  if(NOT RE_PHYSICS_PGO)
    return()
  endif()
  set(profile ${CMAKE_BINARY_DIR}/physics-profile)
  set(trained ${profile}/trained.stamp)
  set(training ${CMAKE_BINARY_DIR}/physics-training)
  set(trainer ${training}/powder/bench/powder_bench_collision)
  include(ExternalProject)
  # Its build runs with every build of this tree and does nothing when nothing changed.
  ExternalProject_Add(physics_profile_training
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${training}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
               -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
               -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
               -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
               -DRE_SANITIZE=
               -DRE_BUILD_TESTS=OFF
               -DRE_BUILD_BENCHMARKS=ON
               -DRE_PHYSICS_PGO=OFF
               -DRE_PHYSICS_PROFILE_GENERATE=${profile}
    # The same flags as this tree, so that both compile each function alike and its profile matches.
    CMAKE_CACHE_ARGS -DCMAKE_C_FLAGS:STRING=${CMAKE_C_FLAGS}
                     -DCMAKE_CXX_FLAGS:STRING=${CMAKE_CXX_FLAGS}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target powder_bench_collision
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${trainer}
    INSTALL_COMMAND ""
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_OUTPUT_ON_FAILURE ON)
  # The training runs when the instrumented program changed. A profile of older sources would not
  # match: each training starts afresh.
  add_custom_command(OUTPUT ${trained}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${profile}
    COMMAND ${trainer} --benchmark_filter=balls:4000/workers:[02]/ --benchmark_repetitions=1
            > ${training}/training.log
    COMMAND ${CMAKE_COMMAND} -E touch ${trained}
    DEPENDS physics_profile_training ${trainer}
    COMMENT "Training the physics library's profile"
    VERBATIM)
  add_custom_target(physics_profile DEPENDS ${trained})
  add_dependencies(${target} physics_profile)
  get_target_property(sources ${target} SOURCES)
  set_source_files_properties(${sources} PROPERTIES OBJECT_DEPENDS ${trained})
  # A function whose profile does not match (flags given to one tree alone) is compiled without it, with
  # a warning, rather than failing the build.
  target_compile_options(${target} PRIVATE -fprofile-use=${profile} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
                           -fprofile-partial-training -fprofile-correction -Wno-missing-profile
                           -Wno-error=coverage-mismatch)
endfunction()
