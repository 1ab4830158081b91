// The four model pages: templates, lists, keys and what each Apply does besides.
#include "engineering/model_pages.h"

#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "platform/wnd.h"

namespace {

using M = tinitialmodel;
using F = ModelPageFamily;
using namespace initfield;

// The braces fill ModelPageFamily by position, so inserting or reordering a member there shifts
// each value after it in all four tables. A source row ties a combo box id to the settings field
// it edits and to the kind that fixes its items and value mapping.
const F kDuxel{183,
               "Duxel",
               &G_InitialState.Duxel,
               {{1116, &M::VGA0, F::VGA}, {1110, &M::VGA1, F::VGA}},
               1122,
               1126,
               1127,
               1134,
               1133,
               false,
               8,
               {".N08", ".ZOL2V"},
               {kIsUse, kVGA0, kSub0, kVGA1, kSub1, kMode, kLast, kStd},
               false,
               false};
// The two Video rows store a translated code instead of the item number: picking the first item,
// "CV", stores 1. The two VGA rows store the item number as it is.
const F kPravo{184,
               "Pravo",
               &G_InitialState.Pravo,
               {{1117, &M::VGA0, F::VGA},
                {1118, &M::VGA1, F::VGA},
                {1119, &M::Video0, F::Video},
                {1112, &M::Video1, F::Video}},
               1123,
               1128,
               1129,
               1135,
               1136,
               false,
               9,
               {".N09", ".ZOL4P"},
               {kIsUse, kVGA0, kSub0, kVideo0, kVGA1, kSub1, kVideo1, kMode, kStd, kLast},
               true,
               false};
// Its four lists share the Input kind, so "Source1" to "Source4" are stored as 0 to 3.
const F kSorel{102,
               "Sorel",
               &G_InitialState.Sorel,
               {{1109, &M::Input0, F::Input},
                {1120, &M::Input1, F::Input},
                {1111, &M::Input2, F::Input},
                {1121, &M::Input3, F::Input}},
               1113,
               1130,
               1131,
               1137,
               1138,
               true,
               3,
               {".N04", ".ZOL4"},
               {kIsUse, kIn0, kIn1, kIn2, kIn3, kMode, kLast, kStd},
               false,
               false};
// The keys include kVideo0 and kVideo1 although no list here edits those fields, so their values
// can't come from a choice on this page.
const F kMarcato{106,
                 "Marcato",
                 &G_InitialState.Marcato,
                 {{1225, &M::VGA0, F::VGA8}, {1226, &M::VGA1, F::VGA8}},
                 1227,
                 1228,
                 1229,
                 1230,
                 1231,
                 false,
                 11,
                 {".N0B", ".ZOLMcto"},
                 {kIsUse, kVGA0, kVideo0, kVGA1, kVideo1, kMode, kLast, kStd},
                 true,
                 true};

} // namespace

// Dynamic creation calls the default constructor, so each page class takes no arguments and binds
// its own family table.
IMPLEMENT_DYNCREATE(D_DuxelPage, CPropertyPage)
IMPLEMENT_DYNCREATE(D_PravoPage, CPropertyPage)
IMPLEMENT_DYNCREATE(D_SorelPage, CPropertyPage)
IMPLEMENT_DYNCREATE(D_MarcatoPage1, CPropertyPage)

D_DuxelPage::D_DuxelPage() : D_ModelPage(kDuxel) {}
D_PravoPage::D_PravoPage() : D_ModelPage(kPravo) {}
D_SorelPage::D_SorelPage() : D_ModelPage(kSorel) {}
D_MarcatoPage1::D_MarcatoPage1() : D_ModelPage(kMarcato) {}

// Adds WM_DESTROY to the base page's map, which stays chained as the parent so that other messages
// still reach it. The map is static because the caller receives its address.
const MessageMap* D_SorelPage::GetMessageMap() const {
    static const MessageMap map{D_ModelPage::GetMessageMap(),
                                {OnMessage<WM_DESTROY, &D_SorelPage::OnDestroy>()}};
    return &map;
}

// Images 0 to 3 of output 0 of the current module drawn again.
void D_SorelPage::OnDestroy() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    // Link 0 is refused as well as out-of-range values, since these numbers index G_pImageWnd
    // directly below.
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    for (int image = 0; image < 4; ++image)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][image]) w->Redraw();
}
