# The game's sound on the audio engine: sound sources and voices, the sound system, the sound bank with
# its table, the manipulator with its music layers and loop choice.
target_sources(coreengine PRIVATE
  Audio/EffectsVolume.cpp
  Audio/MusicLayer.cpp
  Audio/MusicLoading.cpp
  Audio/MusicRotation.cpp
  Audio/MusicTempo.cpp
  Audio/MusicTracks.cpp
  Audio/MySound.cpp
  Audio/PlaySound.cpp
  Audio/SoundBank.cpp
  Audio/SoundBankFile.cpp
  Audio/SoundGameLink.cpp
  Audio/SoundManipulator.cpp
  Audio/SoundServices.cpp
  Audio/SoundSource.cpp
  Audio/SoundSystem.cpp
  Audio/SoundTable.cpp
)
target_link_libraries(coreengine PUBLIC audioengine)

# The sound tests run the audio engine pumped by the test on the null output.
if(RE_BUILD_TESTS)
  re_add_test(NAME coreengine_audio_tests
    SOURCES
      tests/Audio/MusicTest.cpp
      tests/Audio/PlaySoundTest.cpp
      fuzz/SoundSourceFuzz.cpp
      tests/Audio/SoundBankTest.cpp
      tests/Audio/SoundManipulatorTest.cpp
      tests/Audio/SoundSourceTest.cpp
      tests/Audio/VorbisLeakChecks.cpp
      tests/Audio/SoundTableTest.cpp
    LIBS coreengine testkit_audio)
  re_add_test(NAME coreengine_audio_thread_tests
    SOURCES tests/Audio/AudioThreadTest.cpp
    LIBS coreengine testkit_audio
    LABELS threads)
endif()

# The sound source's fuzz target (Ogg bytes through the game's memory path); its seeds are the audio
# engine's, written by re-audioseeds, and the tests replay them with damaged forms of each. The leak
# checker passes over libvorbisfile's own loss on a damaged stream, as in the tests.
if(RE_BUILD_FUZZERS)
  re_add_fuzzer(NAME coreengine_fuzz_sound_source SOURCES fuzz/SoundSourceFuzz.cpp tests/Audio/VorbisLeakChecks.cpp
               LIBS coreengine)
endif()

# The sound's speed against OpenAL Soft and raw libvorbisfile (run from a release build, after the
# content build has made Data.pak).
if(RE_BUILD_BENCHMARKS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SOUND_BENCH_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  pkg_check_modules(SOUND_BENCH_OPENAL IMPORTED_TARGET openal)
  re_add_benchmark(NAME coreengine_bench_sound
    SOURCES bench/SoundBench.cpp
    LIBS coreengine re_audio_files PkgConfig::SOUND_BENCH_VORBISFILE)
  target_compile_definitions(coreengine_bench_sound PRIVATE RE_BUILT_DATA_PAK="${CMAKE_BINARY_DIR}/Data.pak")
  add_dependencies(coreengine_bench_sound re_content)
  if(SOUND_BENCH_OPENAL_FOUND)
    target_link_libraries(coreengine_bench_sound PRIVATE PkgConfig::SOUND_BENCH_OPENAL)
    target_compile_definitions(coreengine_bench_sound PRIVATE RE_HAVE_OPENAL=1)
  else()
    target_compile_definitions(coreengine_bench_sound PRIVATE RE_HAVE_OPENAL=0)
  endif()
endif()
