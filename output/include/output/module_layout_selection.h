// The module highlighted in the main window's module layout window (none in product modes 2 and 3).
#pragma once

void SelectInModuleLayout(int link, int id);
