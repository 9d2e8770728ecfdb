# Print preview of the invoice after a change that is not saved (the heading
# moved by the keyboard): the window pages and zooms the page images the
# report engine printed, and closes back to the designer, still changed.
run designer 1
window THEREPORTDESIGNER
click 6500 698
key Right
press "Print preview"
window PRINTPREVIEW
expect status 1 "Page 1 of 1"
expect ?Previous Disabled "1"
expect ?Next Disabled "1"
expect ?Page Width "8266"
press ?ZoomIn
expect ?Page Width "10332"
press ?ZoomOut
press ?ZoomOut
expect ?Page Width "6199"
press ?Close
window THEREPORTDESIGNER
expect 118 X 5540
press "Exit Designer"
answer no
messages
