// Label text files: every label of the current link's groups written to a text file, ANSI or UTF-16LE,
// and read back by position. The walk over groups, members and label windows is shared by the
// exports and the imports.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// One label window of a member: an image, or a TEQ meter window.
struct LabelWindow {
    int image = -1; // image index of the member's output, or -1
    int meter = -1; // TEQ meter window index, or -1
};

// A member of a group, on its own link, and its label windows in file order.
struct LabelMember {
    int link = 1, id = 0, sid = 0;
    std::vector<LabelWindow> windows;
};

// The groups of the group table in order, each with its members.
std::vector<std::vector<LabelMember>> LabelGroups();

enum class LabelFileKind { Ansi, Unicode };

// The whole file of that kind for these groups, as bytes.
std::string BuildLabelFile(const std::vector<std::vector<LabelMember>>& groups, LabelFileKind kind);

// True when some member shows bitmap labels (the ANSI export suggests the Unicode one then).
bool BmpLabelsInUse(const std::vector<std::vector<LabelMember>>& groups);

// One line of a label file: ANSI bytes, or UTF-16 units; without its line end.
struct LabelLine {
    std::string bytes;
    std::u16string units;
    bool Empty(LabelFileKind kind) const;
};

// The file split into lines: ANSI up to LF (a CR before it dropped), cut to 1447 bytes; Unicode in
// 16-bit units up to U+000A, cut to 1024 units. `bom` says whether a Unicode file began with FF FE.
std::vector<LabelLine> SplitLabelFile(const std::string& file, LabelFileKind kind, bool* bom);

// The check of a whole file against the groups before anything is applied: "" when it fits, else the
// message of the first failure (`path` begins the file-kind messages).
std::string CheckLabelFile(const std::vector<std::vector<LabelMember>>& groups,
                           const std::vector<LabelLine>& lines, LabelFileKind kind, bool bom,
                           const std::string& path);

// The line of one label window applied to its image or meter window (no panel selection); false when
// it is left unapplied: a Unicode line that is not ASCII for a window without bitmap labels.
bool ApplyLabelLine(const LabelMember& member, const LabelWindow& window, const LabelLine& line,
                    LabelFileKind kind);

// The model name of a member's header.
std::string MemberModelName(const LabelMember& member);
