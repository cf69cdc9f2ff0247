#include "prova_tabelle.h"
