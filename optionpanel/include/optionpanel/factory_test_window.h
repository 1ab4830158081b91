// The engineering test window (template 320) that the panel's hidden key opens. Its owner installs the
// maker; without one the opening is recorded as a contract call and no window comes.
#pragma once

class CWnd;

constexpr int kFactoryTestTemplate = 320;

// Creates the window from its template, without a parent; the panel keeps it and deletes it.
using FactoryTestWindowMaker = CWnd* (*)();
inline FactoryTestWindowMaker G_MakeFactoryTestWindow = nullptr;
