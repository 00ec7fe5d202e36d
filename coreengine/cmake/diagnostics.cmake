# Logging, assertion reports, fatal exits and the message-box manager.
target_sources(coreengine PRIVATE
  Utility/DebugLog.cpp
  Utility/DebugLogFile.cpp
  Utility/MessageBoxManager.cpp
  Utility/MessageFunctions.cpp
  Utility/QuitToDashboard.cpp
  Utility/Win32MsgBoxMgr.cpp
)

list(APPEND COREENGINE_TEST_SOURCES
  tests/Diagnostics/DebugLogTest.cpp
  tests/Diagnostics/MessageBoxManagerTest.cpp
  tests/Diagnostics/MessageFunctionsTest.cpp
)
list(APPEND COREENGINE_THREAD_TEST_SOURCES
  tests/Diagnostics/DebugLogThreadTest.cpp
  tests/Diagnostics/MessageBoxManagerThreadTest.cpp
)
