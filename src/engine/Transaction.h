#pragma once
#include "engine/Workspace.h"

namespace bx::engine {

// One transaction level of a workspace, rolled back when it goes unless it
// was committed. It ends only the level it opened.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(Workspace &workspace);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

    void commit();
    void rollback();

private:
    Workspace &m_workspace;
    int m_level = 0;
    bool m_open = false;
};

} // namespace bx::engine
