// Label texts of the older four-window modules fit the label strip: at most 25 characters and at most
// 178 pixels wide in the label face.
#pragma once

#include <string>

constexpr int kLabelTextMaxChars = 25;
constexpr int kLabelTextMaxWidth = 178;

// Width in pixels of `text` in the label face ("Arial") at character height `height` pixels.
int LabelTextWidth(const std::string& text, int height);

// Cuts `text` to 25 characters, then drops its last character while it is wider than 178 pixels.
void FitLabelText(std::string* text, int height);
