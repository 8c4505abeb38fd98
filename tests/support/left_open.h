#pragma once

class QWidget;

namespace toravel::test {

// The end of a test, not a person's action: every panel over `window` and every dialog window
// still shown is rejected, so the tasks awaiting them finish before the window goes.
void rejectDialogsLeftOpen(QWidget *window);

} // namespace toravel::test
