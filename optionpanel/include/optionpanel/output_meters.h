// The meter windows of an audio module's output after the output's resolution changed.
#pragma once

// Every meter window of output sid gets the output's mode code in its header and is rescaled, without
// a send, from the size of the mode the output had before the change (the control window's
// m_nOutputModeIndex). Firmware up to 0x20080101 only while the output holds its own meters.
void RescaleOutputMeters(int link, int id, int sid);
