// The image window's creation on the canvas; its painting, input and module commands are built
// with the image window subsystem.
#include "imagewnd/image_wnd.h"

#include "controlwnd/contract_calls.h"
#include "moduledb/image_geometry.h"

W_ImageWnd* G_pImageWnd[kLinkSlots][kModuleIDs][kOutputs][kImagesPerOutput] = {};

W_ImageWnd::W_ImageWnd(CWnd* parent, int link, int id, int output, int image)
    : m_nLink(link), m_nID(id), m_nOutput(output), m_nImage(image) {
    const timage& im = G_Module[link][id].B_Image[output][image];
    RECT client{};
    if (parent) parent->GetClientRect(&client);
    RECT r{};
    RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate,
               client.right, client.bottom, &r);
    Create("", WS_CHILD | WS_BORDER, r, parent, 0);
}

void W_ImageWnd::SendLabel(RECT r) {
    RecordContractCall("SendLabel", m_nLink, m_nID, m_nOutput, m_nImage, r.left, r.top, r.right, r.bottom);
}

void W_ImageWnd::BringToTop(int flag) {
    RecordContractCall("BringToTop", m_nLink, m_nID, m_nOutput, m_nImage, flag);
}
