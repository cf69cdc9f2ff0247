#pragma once

class QObject;

namespace dialoghi {

// A new event filter, owned by `padre`, that makes Tab and Shift+Tab leave every list and grid of
// the program for the next or previous control, once installed on the application (see
// regoletastiera.h): the arrows move inside a list, Tab never goes from cell to cell.
QObject* NuovoTabGriglie(QObject* padre);

} // namespace dialoghi
