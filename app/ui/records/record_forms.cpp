/*
 * Keeps the shared form opener in a function-local static, created empty.
 */
#include "ui/records/record_forms.h"

namespace toravel::records {

FormOpener &formOpener()
{
    static FormOpener opener;
    return opener;
}

} // namespace toravel::records
