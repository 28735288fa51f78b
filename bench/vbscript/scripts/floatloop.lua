local t0 = os.clock()
local x = 0.0
for i = 1, 1000000 do x = x + i * 0.5 / 3.0 end
print("time " .. (os.clock() - t0) .. " check " .. math.floor(x))
