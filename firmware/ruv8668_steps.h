// The ISP monitor steps of one 8668 chip of the RUV8001U module, shared by the newer module's road
// (every ticked chip, selected by command) and the old module's (chip 1 after the rate scan): monitor
// contact, the RAM loader written and run, the flash erased, the block image written, the reset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

class CZOL_Net;
class D_UpdataBIOS;
class JobProgress;

namespace ruv8668 {

constexpr int kCaption = 21;
constexpr const char* kNoRamLoader = "Can not open RAM16HEX.IFO file...";
constexpr const char* kNoImage = "Can not open KV-RUV8001-8668.bin file...";
constexpr const char* kReboot = "Reboot RUV8001!!";

// "RAM16HEX.IFO" from the start-up folder; empty when it is missing or does not fit from 0x0500 on.
std::vector<uint8_t> ReadRamLoader();

// A step's outcome: null when it passed, else its message ("" when the acknowledgement's own box was
// all there is to say).
using Failure = const char*;

class ChipSteps {
  public:
    // newModule: RAMHEX frames in two writes, a box of the step's own after a refused acknowledgement,
    // and the upload's timing texts.
    ChipSteps(D_UpdataBIOS& dialog, CZOL_Net& link, JobProgress& progress, int com, bool newModule);

    Failure Debugon();
    // Reset_0, the RAM loader in RAMHEX frames from 0x0500, Run_0x500, FlashErase.
    Failure LoadMonitor(const std::vector<uint8_t>& loader);
    // Every block of the image, acknowledged one by one; `chip` is the number on the second line.
    Failure WriteImage(const std::vector<uint8_t>& image, int chip);
    // Reset_1 after its pause.
    void Reset1();
    // Seconds since WriteImage began, on the steady clock.
    int Seconds() const;
    // The progress window top-most again and repainted.
    void Raise();

  private:
    int Write(const unsigned char* bytes, size_t n);

    D_UpdataBIOS& m_dialog;
    CZOL_Net& m_link;
    JobProgress& m_progress;
    int m_com;
    bool m_new;
    DWORD m_start = 0;
};

} // namespace ruv8668
