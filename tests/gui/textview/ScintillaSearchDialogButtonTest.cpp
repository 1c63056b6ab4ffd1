// The one-character ">" button of the full find and replace dialogs shows its label: the toolkit's
// padding around a label is wider than the button's box.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/image.h>

#include "gui/textview/QoUtilSearchParams.h"
#include "gui/textview/ScintillaFindDialog.h"
#include "gui/textview/ScintillaReplaceDialog.h"
#include "platform/mfc/DialogControls.h"
#include "tests/gui/reldisp/ScreenGrab.h"
#include "tests/gui/textview/ScintillaTestSupport.h"
#include "tests/support/MissingPrerequisite.h"

namespace
{
// Units of the image darker than the button's face and border: the label's ink.
int InkPixels(const wxImage& image)
{
    // A pixel counts when its three channels add up to less than 480, an average of 160. A grey of
    // 150 counts with 450, a grey of 200 does not with 600.
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 160 ? 1 : 0;
    return n;
}
} // namespace

TEST(ScintillaSearchDialogButton, MenuButtonShowsItsLabel)
{
    if (!QoCanGrabScreen())
        QO_SKIP_OR_FAIL_UNDER_CI() << "ImageMagick's import is missing";
    ScintillaTestWindow window;
    QoUtilSearchParams params;
    ScintillaSearchKinds kinds{};
    const struct
    {
        const char* name;
        int buttonId;
        bool replace;
    } cases[] = {
        {"find", ScintillaFindDialogFull::MenuButtonId, false},
        {"replace", ScintillaReplaceDialogFull::MenuButtonId, true},
    };
    for (const auto& c : cases)
    {
        // The cast gives both branches of the conditional the common base type; two unrelated
        // derived pointers would not compile.
        ScintillaSearchDialog* dialog =
            c.replace ? static_cast<ScintillaSearchDialog*>(
                            new ScintillaReplaceDialogFull(&window.accessor, &params, &kinds, nullptr, false))
                      : new ScintillaFindDialogFull(&window.accessor, &params, &kinds, nullptr, false);
        ASSERT_TRUE(dialog->CreateDialogWindow()) << c.name;
        dialog->PrepareDialog();
        dialog->ShowWindow(SW_SHOW);
        auto* control = dynamic_cast<QoNativeControl*>(dialog->GetDlgItem(c.buttonId));
        ASSERT_NE(control, nullptr) << c.name;
        wxWindow* button = control->QoGetNative();
        ASSERT_NE(button, nullptr) << c.name;
        // A correct label does not prove that it can be seen, so the pixels on the screen are
        // examined as well.
        EXPECT_EQ(button->GetLabel(), ">") << c.name;
        // The grab reads the screen, so the button needs time to be painted first.
        QoPumpFor(300);
        const wxRect rect = button->GetScreenRect();
        const wxImage image = QoGrabScreen(rect);
        ASSERT_TRUE(image.IsOk()) << c.name;
        // Saved before the check, so a failing run leaves a picture to look at. The case name
        // keeps the two pictures apart.
        image.SaveFile(std::string(QO_BINARY_DIR) + "/" + c.name + "_menu_button.png", wxBITMAP_TYPE_PNG);
        EXPECT_GT(InkPixels(image), 3) << c.name << " " << rect.width << "x" << rect.height;
        // Takes this dialog down before the next one opens with the same accessor and parameters.
        dialog->DestroyWindow();
        QoPumpFor(50);
    }
}
