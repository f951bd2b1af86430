// The program's version ("2.1.7"), as the build's project version sets it.
#pragma once

extern const wchar_t* const kFolivoVersion;
