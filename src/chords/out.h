#pragma once
// Buffered output without format parsing: the scanner's trace and the song
// file are written a token at a time, through the text unit's writer.
#include "Text/text.h"

using Out = BufferedWriter;
