' GUESS.BAS - guess a number between 1 and 100
' written for QuickBASIC
'$INCLUDE: 'qb.bi'
DEFINT A-Z ' all integers
RANDOMIZE TIMER ' seed the generator
Secret = INT(RND * 100) + 1
Tries = 0
   ' main loop
DO
    INPUT "Your guess"; Guess ' ask
    Tries = Tries + 1 ' count it
    IF Guess < Secret THEN PRINT "Higher ' not lower" ' hint
    IF Guess > Secret THEN PRINT "Lower"
LOOP UNTIL Guess = Secret
PRINT "Got it in"; Tries; "tries" ' done
END ' bye
