#pragma once

#include <QObject>

// The parent of what a test leaves waiting in the event loop (timers that answer dialogs or poll
// for a window): it ends with the test, after its TearDown, so that nothing of one test runs
// during the next one.
QObject& OggettiDelTest();
