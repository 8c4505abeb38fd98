#pragma once

namespace toravel {

// Hands the record screens the entry form: they open it through records::formOpener, which
// knows nothing of the forms, so neither area includes the other.
void installFormOpener();

} // namespace toravel
