#pragma once

#include <QString>

// The calling thread's stack as text, one frame a line, for attaching to error records.
QString currentStackTrace(int skipFrames = 1);
