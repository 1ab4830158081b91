// Where each "Module.sys" layout keeps the fields the maintenance commands write: its length, the
// network address, subnet mask and gateway (four bytes, first octet first), the COM A rate code and
// mode byte. -1: the layout has no such field. Length and CRC are big-endian except in the Ostrell
// layout.
#pragma once

enum class ModuleSysLayout { Brennic54, Zol164, Ostrell331, Teq121, Other263 };

struct ModuleSysNetFields {
    int length;
    int ip;
    int mask;
    int gateway;
    int rateCode;
    int modeByte;
    bool littleEndian;
};

const ModuleSysNetFields& ModuleSysNetFieldsOf(ModuleSysLayout layout);
