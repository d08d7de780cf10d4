// Moments as ISO 8601 text with tenths of a second: standard time with its offset
// ("2024-01-31T12:00:10.0+03:00") and UTC ("2024-01-31T09:00:10.0Z").
#pragma once

#include <cstdint>
#include <string>

void iso_append_standard(std::string* out, int64_t standardUs, int32_t offsetS);
void iso_append_utc(std::string* out, int64_t standardUs, int32_t offsetS);
// "31.01.2024" of the day that holds a moment of standard time.
std::string dotted_date_of(int64_t standardUs);
// "12:00:10" of a moment of standard time.
std::string clock_text_of(int64_t standardUs);
