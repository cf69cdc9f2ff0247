#pragma once

// The register folder's registration: its windows by name ("frmProtocollo", the full layout, and
// "frmProtocollo800", the layout for small screens; "frmStampaProtocollo", the register print).
// The program calls it once at start.
namespace registro {

void Registra();

} // namespace registro
