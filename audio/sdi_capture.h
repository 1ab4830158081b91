// The SDI audio capture of a module: the samples read from its state block, the rows and the frame of
// the table file.
#pragma once

#include <cstdio>
#include <string>

#include "ctrl_zol/win_types.h"

class CZOL_Net;

constexpr int kCaptureRows = 290;

// Bytes 4, 6, 8 and 10 of a state block.
struct SDISample {
    BYTE data = 0x0A, bits = 0x0A, check = 0x0A, checkNot = 0x0A;
    bool operator==(const SDISample&) const = default;
};

// A block is valid when its copies agree and byte 8 is the complement of byte 10.
bool SDIBlockValid(const BYTE* block);

// Reads a module's state block until the same valid sample came three times (counted against the
// reference, which follows every valid block and carries over to the next sample). Gives up after
// kSampleReads reads or kSampleMs on the layer's clock: false, the reference as it was left.
constexpr int kSampleReads = 50;
constexpr DWORD kSampleMs = 5000;
bool ReadStableSample(CZOL_Net& net, int id, SDISample& reference);

// "File G0_n.TBL".
std::string CaptureFileName(int capture);
void WriteCaptureHeader(std::FILE* f);
// Row i of the sample, with its line end.
std::string CaptureRow(int i, const SDISample& s);
// The two upper-case hexadecimal digits of byte 4.
std::string DataHex(const SDISample& s);
