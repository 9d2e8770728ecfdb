# A control whose text is longer than the text field's picture (the bank
# line of the invoice footer): its properties opened and taken with OK
# unchanged, the design saved; the store must keep the whole text.
run designer 1
window THEREPORTDESIGNER
click 3000 11083
press "Control properties"
window CONTROLPROPORTIES
expect ?Text Text "Bank: Avon Commercial Bank  ·  IBAN GB29 NWBK 6016 1331 9268 19  ·  VAT reg. GB 123 4567 89"
press ?Ok
window THEREPORTDESIGNER
expect 124 Text "Bank: Avon Commercial Bank  ·  IBAN GB29 NWBK 6016 1331 9268 19  ·  VAT reg. GB 123 4567 89"
press "Save layout"
press "Exit Designer"
