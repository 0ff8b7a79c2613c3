#include "engine/Transaction.h"

namespace bx::engine {

ScopedTransaction::ScopedTransaction(Workspace &workspace) : m_workspace(workspace)
{
    m_workspace.beginTransaction();
    m_level = m_workspace.transactionLevel();
    m_open = true;
}

ScopedTransaction::~ScopedTransaction()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
        // A failed rollback while unwinding has already replaced the error list.
    }
}

void ScopedTransaction::commit()
{
    if (!m_open)
        return;
    // A refused commit leaves the level open, to be rolled back when the scope goes.
    if (m_workspace.transactionLevel() == m_level)
        m_workspace.commitTransaction();
    m_open = false;
}

void ScopedTransaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    // Levels opened inside this one and left open go with it; SQLite may
    // already have ended the transaction, and then there is nothing to undo.
    while (m_workspace.transactionLevel() >= m_level)
        m_workspace.rollbackTransaction();
}

} // namespace bx::engine
