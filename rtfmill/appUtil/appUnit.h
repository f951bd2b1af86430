// Dates formatted by Word-style date pictures, and list and page numbering in
// letters and Roman numerals.
#pragma once

#include <ctime>

int appFormatDateTime(char* target, int maxlen, const struct tm* tm, const char* picture);
void appEmptyDate(struct tm* tm);
int formatBase26(char* target, int maxlen, int n, int upper);
int formatRoman(char* target, int maxlen, int n, int upper);
