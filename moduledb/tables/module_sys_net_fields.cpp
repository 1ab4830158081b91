/*
 * Hands out one constant row per layout, found by the layout's numeric value, so the enum and the
 * rows must keep the same order.
 */
#include "moduledb/tables/module_sys_net_fields.h"

const ModuleSysNetFields& ModuleSysNetFieldsOf(ModuleSysLayout layout) {
    static const ModuleSysNetFields kFields[] = {
        {54, 6, 10, 14, -1, -1, false},   {164, 9, 13, 50, 19, 20, false},    {331, 62, 66, 70, 11, 12, true},
        {121, 49, 53, -1, -1, -1, false}, {263, 49, 53, 224, 78, 117, false},
    };
    return kFields[static_cast<int>(layout)];
}
