/*
 * Keeps the one process-wide pointer to the installed prompts and falls back to a windowless
 * default while none is installed.
 */
#include "io/url/QoURLPrompts.h"

namespace qo_url_prompts_detail
{
// Without the dialog layer: boxes answer OK, logins are cancelled.
class NoWindowPrompts : public QoURLPrompts
{
public:
    int ShowMessageBox(const QoString&, unsigned, unsigned) override { return 1; }
    int ShowPasswordDialog(CPasswordDialog&) override { return 2; }
};

NoWindowPrompts defaultPrompts;
QoURLPrompts* currentPrompts = nullptr;
} // namespace qo_url_prompts_detail

using namespace qo_url_prompts_detail;

QoURLPrompts* SetURLPrompts(QoURLPrompts* prompts)
{
    QoURLPrompts* previous = currentPrompts;
    // The pointer is borrowed: nothing here deletes it, so the object must stay alive until
    // another one is installed.
    currentPrompts = prompts;
    return previous;
}

QoURLPrompts& GetURLPrompts()
{
    return currentPrompts != nullptr ? *currentPrompts : defaultPrompts;
}

const char16_t* CPasswordDialog::GetCaption() const
{
    return m_bProxy ? u"Enter Proxy Authentication" : u"Enter Network Password";
}
