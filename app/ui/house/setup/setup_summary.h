#pragma once

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace toravel::setup {

class SetupPage;

// What the wizard ends on: each step after the home with what it holds, and a way back to
// those left empty.
QWidget *summaryStep(SetupPage &page);

} // namespace toravel::setup
