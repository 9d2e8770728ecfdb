# The box and line tab of the control properties is hidden for a string:
# choosing it is refused on both toolkits, and what follows is dropped.
run designer 1
window THEREPORTDESIGNER
click 5250 1625
press "Control properties"
window CONTROLPROPORTIES
choose ?Sheet 2
press ?Ok
