# Logging, the report of hooks nothing installed, assertion reports, fatal exits, the message-box manager and the on-screen debug text.
target_sources(coreengine PRIVATE
  Diagnostics/AbsentHook.cpp
  Diagnostics/DebugLog.cpp
  Diagnostics/DebugLogFile.cpp
  Diagnostics/MessageBoxManager.cpp
  Diagnostics/MessageFunctions.cpp
  Diagnostics/QuitToDashboard.cpp
  Diagnostics/ScreenDebugText.cpp
  Diagnostics/Win32MsgBoxMgr.cpp
)

list(APPEND COREENGINE_TEST_SOURCES
  tests/Diagnostics/DebugLogTest.cpp
  tests/Diagnostics/MessageBoxManagerTest.cpp
  tests/Diagnostics/MessageFunctionsTest.cpp
  tests/Diagnostics/ScreenDebugTextTest.cpp
)
list(APPEND COREENGINE_THREAD_TEST_SOURCES
  tests/Diagnostics/DebugLogThreadTest.cpp
  tests/Diagnostics/MessageBoxManagerThreadTest.cpp
)
