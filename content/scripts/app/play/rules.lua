-- What a level pays: stars for playing it clean, coins for the stars, and what the aids cost
-- once a level's free uses are gone.
local rules = {}

-- Free uses of each aid per level, then the price of one more use in coins.
rules.aids = {
  undo = { free = 2, price = 10 },
  remove = { free = 1, price = 30 },
  shuffle = { free = 1, price = 20 },
}

rules.COINS_PER_STAR = 10

-- Three stars for a level won without aids and without a continue; one star off for either.
function rules.stars(aidsUsed, continues)
  local stars = 3
  if aidsUsed > 0 then stars = stars - 1 end
  if continues > 0 then stars = stars - 1 end
  return stars
end

function rules.coins(stars)
  return stars * rules.COINS_PER_STAR
end

return rules
