/*
 * Reads lists of board and model names and a set of captions from a text resource built into the
 * program. The first call parses it into a static copy that later calls share by reference; a
 * resource that cannot be opened leaves the tables as they start. Caption lookups scan that copy
 * by key, and an unknown key gives an empty string.
 */
#include "firmware/module_info_tables.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

ModuleInfoTables Load() {
    ModuleInfoTables t;
    QFile file(":/resources/strings/module_info_tables.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return t;
    QTextStream in(&file);
    std::vector<std::string>* list = nullptr;
    bool captions = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            captions = line == "[UBCaptions]";
            // A header not named here gives a null list, so its lines are dropped until the next
            // header.
            list = line == "[Models]" ? &t.models
                   : line == "[CB]"   ? &t.cb
                   : line == "[MB]"   ? &t.mb
                   : line == "[UB]"   ? &t.ub
                                      : nullptr;
            continue;
        }
        const QStringList fields = line.split('\t');
        if (captions && fields.size() >= 3 && fields[0].size() == 1)
            t.ubCaptions.push_back(
                {fields[0].toLatin1()[0], fields[1].toStdString(), fields[2].toStdString()});
        else if (list)
            list->push_back(fields[0].toStdString());
    }
    return t;
}

} // namespace

const ModuleInfoTables& ModuleInfoNames() {
    static const ModuleInfoTables tables = Load();
    return tables;
}

std::string UpperBoardCaption(char key) {
    for (const auto& c : ModuleInfoNames().ubCaptions)
        if (c.key == key) return "\t" + c.board + "   " + c.variants;
    return {};
}
