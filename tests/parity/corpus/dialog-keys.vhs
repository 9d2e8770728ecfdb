# The keys of the designer's dialogs: F4, Alt+Enter and Enter open the
# properties of a control, a band and the paper, Esc closes each dialog as
# Cancel does, from a field, a list or a button; Ctrl+N, Ctrl+O and
# Ctrl+Shift+S open theirs, and Esc leaves them too; Enter on Cancel
# cancels, not the default OK; the proposed name is selected, so that keys
# typed replace it, also after Tab and back. Nothing changes.
run designer 1
window THEREPORTDESIGNER
click 5250 1625
expect status 2 "String: Invoice number"
key F4
window CONTROLPROPORTIES
key Tab
key Esc
window THEREPORTDESIGNER
click 250 250
expect status 2 "Paper"
key Enter
window REPORTPROPORTIES
focus ?LeftMargin
key Esc
window THEREPORTDESIGNER
key Tab
key Tab
expect status 2 "Band: PageHeader"
key AltEnter
window BANDPROPORTIES
key Esc
window THEREPORTDESIGNER
key CtrlN
window SELECTREPORTTYPE
key Esc
window THEREPORTDESIGNER
key CtrlO
window DESIGNSAVEAS
key Esc
window THEREPORTDESIGNER
key CtrlShiftS
window DESIGNSAVEAS
key K
key L
expect ?Name Text "KL"
key Esc
window THEREPORTDESIGNER
key CtrlShiftS
window DESIGNSAVEAS
key Tab
key ShiftTab
key M
expect ?Name Text "M"
key Esc
window THEREPORTDESIGNER
key CtrlShiftS
window DESIGNSAVEAS
type ?Name "Keyboard test"
focus ?Cancel
key Enter
window THEREPORTDESIGNER
expect window Text "Report Designer (Invoice / Standard invoice)"
dump
press "Exit Designer"
