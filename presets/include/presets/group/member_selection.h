// A group member as the current selection while its preset is written or loaded. On the current
// link the panel selects it; a member on another link is the current link, module and sub-ID until
// the scope ends, so that every write, read and mirror path the member's turn takes is of its own
// link and the panel stays on the link the operator chose.
#pragma once

class D_Option;

class MemberSelection {
  public:
    MemberSelection(D_Option* panel, int link, int id, int sid);
    ~MemberSelection();
    MemberSelection(const MemberSelection&) = delete;
    MemberSelection& operator=(const MemberSelection&) = delete;

  private:
    bool m_restore = false;
    int m_link = 0, m_id = 0, m_sid = 0; // the selection to restore
};
