# A new-reports update file (RptNew1) waiting when the designer starts: the
# update runs first, then the invoice opens with bands the update dropped,
# each reported in a message box taken with its default button.
# update: update-rows.json
run designer 1
window THEREPORTDESIGNER
expect window Text "Report Designer (Invoice (new) / Standard invoice)"
messages
press "Exit Designer"
answer no
run designer 1
window THEREPORTDESIGNER
press "Exit Designer"
