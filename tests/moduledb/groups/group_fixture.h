// A clean module and group table for the group tests.
#pragma once

#include <gtest/gtest.h>

#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

// The tables are process-wide globals, so they are reset both before and after each test;
// otherwise members set by one test would show up in the next.
class GroupTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
        G_CommMode = 1;
        G_V = {};
        for (auto& ip : G_LinkIP)
            ip = 0;
        // The first part of the address is the highest byte: 0xC0 is 192 and 0xA8 is 168.
        G_LinkIP[1] = 0xC0A80101; // 192.168.1.1
        G_LinkIP[2] = 0x0A000002; // 10.0.0.2
    }
    void TearDown() override {
        ResetGroupTable();
        ClearModuleTable();
        G_CommMode = 0;
    }
    // Fills a record with four outputs, one mask bit for each (0x0F), and the same image count for
    // them all. The reference points into G_Module, so later changes through it reach the table.
    static tmodule& Module(int link, int id, int type, int images = 2) {
        tmodule& m = G_Module[link][id];
        m.I_Style = type;
        m.B_SubIdCount = 4;
        m.B_SubIdMask = 0x0F;
        m.B_SubType = 3;
        for (auto& count : m.B_ImageCount)
            count = static_cast<short>(images);
        return m;
    }
    static const tgroupmember& Member(int group, int slot) { return G_GroupMember[group][slot]; }
    static int Count(int group) { return G_GroupHeader.memberCount[group]; }
};
